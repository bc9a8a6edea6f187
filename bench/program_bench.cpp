// The program as users wait for it, against its model alone, each a fresh process run in turn:
//  - on a display (an Xvfb server of the benchmark's own): the program's start as its main makes
//    it, rebuilt in a child of this program (no one-copy check, no end signals handled, a dialog
//    hook answering every question with its default), with the network file on its command line
//    and no "/S" (its splash shown, the start's question waiting for it), the file opened and its
//    diagram painted, every node calculated, timed alone, then the tool bar's Project button (the
//    project report built and shown), then the project closed, which writes the nodes' tables
//    the file asks for;
//  - unattended: the program itself, `pluvexis <file> /C /E` without a display, from its start
//    to its end (the close writes the tables);
//  - the model: program_bench_model, a program of the model library alone (no Qt), opening and
//    calculating the same file.
// Each case reports the program's time against the model's open + calculate and, as figures of
// their own, the splash's wait with the processor time it took, the calculation, the report's
// build and the close's export.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FreshProcess.h"
#include "NetworkSupport.h"
#include "forms/DiagramBox.h"
#include "platform/MessageDialog.h"
#include "project/CalcApart.h"
#include "project/Project.h"
#include "project/Settings.h"
#include "reports/ProjReport.h"
#include "shell/Application.h"
#include "shell/ProgramWindows.h"

namespace {

using fresh_process::FiguresDescriptor;
using fresh_process::MonotonicSeconds;

// The display child learns its case ("<display> <network file>") from its environment.
constexpr const char* CaseVariable = "PLUVEXIS_PROGRAM_BENCH_CASE";

double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return fresh_process::Seconds(usage.ru_utime) + fresh_process::Seconds(usage.ru_stime);
}

// What the display child measures, each in seconds.
struct TDisplayFigures {
  bool Ok = false;
  double Shown = 0;       // monotonic, when the main window had been made and shown
  double Splash = 0;      // the start's wait for the splash (the question behind it)
  double SplashCpu = 0;   // processor time the process took meanwhile
  double Open = 0;        // the command line's file opened and its diagram painted
  double Diagram = 0;     // of which the diagram's first paint
  double Calculate = 0;   // every node calculated, as the Project button begins
  double Report = 0;      // the project report built and its first page painted
  double Close = 0;       // the project closed, its tables written
  long PeakKiB = 0;
  double UserSeconds = 0;
  double SystemSeconds = 0;
  int Threads = 0;
};

[[noreturn]] void Report(TDisplayFigures figures) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  figures.UserSeconds = fresh_process::Seconds(usage.ru_utime);
  figures.SystemSeconds = fresh_process::Seconds(usage.ru_stime);
  figures.PeakKiB = fresh_process::PeakResidentKiB();
  figures.Threads = CalcThreadsStarted();
  dprintf(FiguresDescriptor, "%d %.9f %.6f %.6f %.6f %.6f %.6f %.6f %ld %.6f %.6f %d %.6f\n",
          figures.Ok ? 1 : 0, figures.Shown, figures.Splash, figures.SplashCpu, figures.Open,
          figures.Calculate, figures.Report, figures.Close, figures.PeakKiB, figures.UserSeconds,
          figures.SystemSeconds, figures.Threads, figures.Diagram);
  std::_Exit(figures.Ok ? 0 : 1);
}

// Notes the end of the first paint of the report's page on screen (the paint's end is the next
// turn of the event loop).
class TFirstPaint : public QObject {
public:
  explicit TFirstPaint(QWidget* page, std::function<void()> painted)
      : Page(page), Painted(std::move(painted)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (Done || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != Page && !Page->isAncestorOf(widget)) return false;
    Done = true;
    QTimer::singleShot(0, Painted);
    return false;
  }

private:
  QWidget* Page;
  std::function<void()> Painted;
  bool Done = false;
};

// The program on the X display, started as a user starts it with the file on its command line.
[[noreturn]] void RunOnDisplay(const std::string& display, const std::string& file) {
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("DISPLAY", display.c_str(), 1);
  char name[] = "pluvexis";
  char* argv[] = {name, nullptr};
  int argc = 1;
  TApplication application(argc, argv);
  TDisplayFigures figures;
  const bool unattended = InstallProgramServices();
  if (unattended) Report(figures);
  // Nobody answers a dialog here: a question takes its default answer, as a person would.
  TScriptedMessageDialog dialogs;
  SetMessageDialogHook(&dialogs);
  const std::string command = "\"" + file + "\"";
  if (!LoadSettings(PLUVEXIS_PROGRAM_FOLDER, command)) Report(figures);
  // A user who has met the program before: the welcome question is not asked any more (it still
  // waits for the splash, as every message does).
  Settings().SkipMesgs.set(1);
  TProgramWindows windows(unattended);
  TMainForm& main = windows.Main;
  figures.Shown = MonotonicSeconds();
  const double processor = ProcessorSeconds();
  main.ShowMainWindow(command);
  figures.Splash = MonotonicSeconds() - figures.Shown;
  figures.SplashCpu = ProcessorSeconds() - processor;

  const double opening = MonotonicSeconds();
  std::unique_ptr<TFirstPaint> firstPaint;
  double reporting = 0;
  const auto painted = [&] {
    figures.Report = MonotonicSeconds() - reporting;
    TProject* project = main.CurrentProject();
    const double closing = MonotonicSeconds();
    figures.Ok = main.CloseProject(project, true);
    figures.Close = MonotonicSeconds() - closing;
    QCoreApplication::quit();
  };
  // The file opened (the window's title names it) and the project shown on the diagram, the
  // Project button: a user clicks it on the diagram painted.
  std::unique_ptr<TFirstPaint> diagramPaint;
  QObject::connect(&main, &QWidget::windowTitleChanged, [&] {
    if (!main.CurrentProject() || reporting > 0) return;
    reporting = -1;
    const double read = MonotonicSeconds();
    diagramPaint = std::make_unique<TFirstPaint>(main.pbDiagram, [&, read] {
      TProject* project = main.CurrentProject();
      if (!project) return QCoreApplication::exit(3);
      figures.Open = MonotonicSeconds() - opening;
      figures.Diagram = MonotonicSeconds() - read;
      // What the button calculates first, timed alone: the report then finds it calculated.
      const double calculating = MonotonicSeconds();
      if (!project->CalculateAll()) return QCoreApplication::exit(4);
      figures.Calculate = MonotonicSeconds() - calculating;
      // The button as the user finds it: enabled for the project now open.
      main.UpdateEnabling();
      reporting = MonotonicSeconds();
      main.ActionViewProject->trigger();
      auto* report = project->ReportWindows.empty()
                         ? nullptr
                         : dynamic_cast<TProjReportForm*>(project->ReportWindows.back());
      if (!report) return QCoreApplication::exit(5);
      firstPaint = std::make_unique<TFirstPaint>(report->PageControl->currentWidget(), painted);
    });
  });
  if (const int failure = application.exec(); failure != 0) {
    std::fprintf(stderr, "program_bench: the display run failed at step %d\n", failure);
    figures.Ok = false;
  }
  Report(figures);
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
    const std::string number = FServer > 0 ? ReadLine(ends[0]) : std::string();
    close(ends[0]);
    if (!number.empty()) FDisplay = ":" + std::to_string(std::atoi(number.c_str()));
  }

  // Xvfb writes the display's number and its line end as two writes, then closes its end: this
  // end is closed only once the whole line has come, since a close between the two would end
  // Xvfb with SIGPIPE on the second. Empty when the descriptor ends first (Xvfb failed).
  static std::string ReadLine(int descriptor) {
    std::string line;
    char c = 0;
    for (;;) {
      const ssize_t n = read(descriptor, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n != 1) return {};
      if (c == '\n') return line;
      line += c;
    }
  }

  bool FTried = false;
  pid_t FServer = -1;
  std::string FDisplay;
};

TXvfb& Xvfb() {
  static TXvfb server;
  return server;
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

// The model alone: its open + calculate, from its process's start.
struct TModelRun {
  bool Ok = false;
  double Seconds = 0;
  long PeakKiB = 0;
  double UserSeconds = 0;
  int Threads = 0;
  bool QtLoaded = true;
};

TModelRun RunModel(const std::string& file) {
  TModelRun model;
  const fresh_process::TRun run = fresh_process::RunProgram({PLUVEXIS_MODEL_CHILD, file}, {});
  int ok = 0;
  int qt = 1;
  double end = 0;
  double system = 0;
  if (std::sscanf(run.Figures.c_str(), "%d %lf %ld %lf %lf %d %d", &ok, &end, &model.PeakKiB,
                  &model.UserSeconds, &system, &model.Threads, &qt) != 7)
    return model;
  model.Ok = ok == 1 && run.Exited;
  model.Seconds = end - run.Start;
  model.QtLoaded = qt != 0;
  return model;
}

// Pairs each run of the program with a run of the model, in turn, and reports the medians'
// ingredients: the program's time against the model's.
void ReportModel(benchmark::State& state, const TModelRun& model, int nodes, double load) {
  state.counters["nodes"] = nodes;
  state.counters["model_ms"] = model.Seconds * 1e3;
  state.counters["model_user_ms"] = model.UserSeconds * 1e3;
  state.counters["model_threads"] = model.Threads;
  state.counters["model_peakKiB/node"] = static_cast<double>(model.PeakKiB) / nodes;
  state.counters["load"] = load;
}

void BM_ProgramOnDisplay(benchmark::State& state) {
  static TSettingsFolder settings;
  const int nodes = static_cast<int>(state.range(0));
  const std::string& display = Xvfb().Display();
  if (display.empty()) {
    state.SkipWithError("Xvfb is not installed (apt-get install xvfb) or did not start");
    return;
  }
  // The subcatchments and ponds of the network, half each.
  const std::string& file = network_bench::NetworkFile(nodes / 2, false, true);
  const double load = fresh_process::LoadAverage();
  TModelRun model;
  TDisplayFigures program;
  double start = 0;
  for (auto _ : state) {
    model = RunModel(file);
    const fresh_process::TRun run = fresh_process::Run(CaseVariable, display + " " + file);
    TDisplayFigures& p = program;
    int ok = 0;
    if (std::sscanf(run.Figures.c_str(), "%d %lf %lf %lf %lf %lf %lf %lf %ld %lf %lf %d %lf", &ok,
                    &p.Shown, &p.Splash, &p.SplashCpu, &p.Open, &p.Calculate, &p.Report, &p.Close,
                    &p.PeakKiB, &p.UserSeconds, &p.SystemSeconds, &p.Threads, &p.Diagram) != 13 ||
        ok != 1 || !run.Exited || !model.Ok || model.QtLoaded) {
      state.SkipWithError("a fresh process failed (or the model's loaded Qt)");
      return;
    }
    start = p.Shown - run.Start;
    // What the user waits for, the splash's seconds apart: the program's start, the open, the
    // calculation and the report shown.
    state.SetIterationTime(start + p.Open + p.Calculate + p.Report);
  }
  ReportModel(state, model, nodes, load);
  const TDisplayFigures& p = program;
  state.counters["ratio"] = (start + p.Open + p.Calculate + p.Report) / model.Seconds;
  state.counters["start_ms"] = start * 1e3;
  state.counters["splash_s"] = p.Splash;
  state.counters["splash_cpu_ms"] = p.SplashCpu * 1e3;
  state.counters["open_ms"] = p.Open * 1e3;
  state.counters["diagram_ms"] = p.Diagram * 1e3;
  state.counters["calc_ms"] = p.Calculate * 1e3;
  state.counters["report_ms"] = p.Report * 1e3;
  state.counters["close_ms"] = p.Close * 1e3;
  state.counters["threads"] = p.Threads;
  state.counters["peakKiB/node"] = static_cast<double>(p.PeakKiB) / nodes;
  state.counters["user_ms"] = p.UserSeconds * 1e3;
}

void BM_ProgramUnattended(benchmark::State& state) {
  static TSettingsFolder settings;
  const int nodes = static_cast<int>(state.range(0));
  const std::string& file = network_bench::NetworkFile(nodes / 2, false, true);
  const double load = fresh_process::LoadAverage();
  TModelRun model;
  fresh_process::TRun program;
  for (auto _ : state) {
    model = RunModel(file);
    // As a script runs it: no display, the project closed and the program ended by its command.
    program = fresh_process::RunProgram({PLUVEXIS_PROGRAM, file, "/C", "/E"},
                                        {"QT_QPA_PLATFORM=offscreen", "DISPLAY="});
    if (!program.Exited || !model.Ok || model.QtLoaded) {
      state.SkipWithError("a fresh process failed (or the model's loaded Qt)");
      return;
    }
    state.SetIterationTime(program.End - program.Start);
  }
  ReportModel(state, model, nodes, load);
  state.counters["ratio"] = (program.End - program.Start) / model.Seconds;
  state.counters["user_ms"] = fresh_process::Seconds(program.Usage.ru_utime) * 1e3;
}

// One iteration a repetition: the repetitions' medians pair the runs made in turn.
void PairedRuns(benchmark::internal::Benchmark* runs) {
  runs->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1)
      ->ReportAggregatesOnly(true)
      ->ArgNames({"nodes"});
}

BENCHMARK(BM_ProgramOnDisplay)->Apply(PairedRuns)->Repetitions(5)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ProgramUnattended)->Apply(PairedRuns)->Repetitions(5)->Arg(1000)->Arg(10000);
// Whether the times stay linear in the nodes: fewer runs, each takes tens of seconds.
BENCHMARK(BM_ProgramOnDisplay)->Apply(PairedRuns)->Repetitions(3)->Arg(100000);
BENCHMARK(BM_ProgramUnattended)->Apply(PairedRuns)->Repetitions(3)->Arg(100000);

}  // namespace

// Started as the measured display child, the program runs that alone; otherwise it is the
// benchmark.
int main(int argc, char** argv) {
  if (const char* text = std::getenv(CaseVariable)) {
    char display[64] = {};
    char file[512] = {};
    if (std::sscanf(text, "%63s %511s", display, file) != 2) return 5;
    RunOnDisplay(display, file);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
