// The model's side of program_bench: a program of the model library alone (no Qt, no benchmark
// library) that opens the network file it is given and calculates every node, as the program's
// open and calculation do, and writes its figures as one line to descriptor 3. program_bench starts
// it fresh beside each run of the program, so that the model's time holds only what the model
// loads and does.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FreshProcess.h"
#include "NetworkSupport.h"
#include "project/CalcApart.h"
#include "project/Project.h"

namespace {

// Whether any Qt library was loaded into the process: the figure says what ran.
bool QtLoaded() {
  bool loaded = false;
  if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, maps))
      if (std::strstr(line, "libQt")) loaded = true;
    std::fclose(maps);
  }
  return loaded;
}

}  // namespace

// program_bench_model <network file>: ok, the monotonic time at the end of the calculation, peak
// KiB, user and system seconds, worker threads, whether Qt was loaded.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <network file>\n", argv[0]);
    return 2;
  }
  network_bench::PrepareProgram();
  TProject project;
  const bool ok = project.OpenProject(argv[1], false) && project.CalculateAll();
  const double end = fresh_process::MonotonicSeconds();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  dprintf(fresh_process::FiguresDescriptor, "%d %.9f %ld %.6f %.6f %d %d\n", ok ? 1 : 0, end,
          fresh_process::PeakResidentKiB(), fresh_process::Seconds(usage.ru_utime),
          fresh_process::Seconds(usage.ru_stime), CalcThreadsStarted(), QtLoaded() ? 1 : 0);
  // Measured up to here: the nodes are not freed one by one, the process just ends.
  std::_Exit(ok ? 0 : 1);
}
