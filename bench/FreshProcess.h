// What the fresh-process benchmarks share: this program started again as the measured child
// (told its work by one environment variable), which writes its figures to a descriptor the
// parent reads, so that each case's time and peak memory are its own.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace fresh_process {

constexpr int FiguresDescriptor = 3;

inline double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's peak resident memory in KiB: that of its own image (VmHWM). getrusage's
// ru_maxrss would not do: Linux keeps it across exec, so a child started from the benchmark's
// forked copy would report that copy's peak whenever it was the larger.
inline long PeakResidentKiB() {
  long peak = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) peak = kilobytes;
    std::fclose(status);
  }
  return peak;
}

// The machine's one-minute load average: a wall time says little without it.
inline double LoadAverage() {
  double load = 0;
  if (FILE* loadavg = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(loadavg, "%lf", &load) != 1) load = 0;
    std::fclose(loadavg);
  }
  return load;
}

inline double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

struct TRun {
  bool Exited = false;  // the child ended with status 0
  double Start = 0;     // monotonic seconds just before the child was started
  double End = 0;       // monotonic seconds once it had ended
  std::string Figures;  // what the child wrote to FiguresDescriptor
  rusage Usage{};       // the child's processor time and peak, as wait4 gives them
};

// Starts a program (argv[0] its path) with these entries added to its environment, its
// descriptor FiguresDescriptor writing to the run's Figures, and waits for it to end.
inline TRun RunProgram(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& variables) {
  TRun run;
  if (arguments.empty()) return run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  // Everything the child needs is built before fork: only async-signal-safe calls follow it.
  std::vector<std::string> environment(variables);
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words(arguments);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  run.Start = MonotonicSeconds();
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    dup2(pipeEnds[1], FiguresDescriptor);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  char buffer[256];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) run.Figures.append(buffer, n);
  close(pipeEnds[0]);
  int status = 0;
  if (child < 0 || wait4(child, &status, 0, &run.Usage) != child) return run;
  run.End = MonotonicSeconds();
  run.Exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// Starts this program afresh with variable=value added to its environment and waits for it.
inline TRun Run(const std::string& variable, const std::string& value) {
  return RunProgram({"/proc/self/exe"}, {variable + "=" + value});
}

}  // namespace fresh_process
