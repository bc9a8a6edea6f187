// Speed of a whole network as a user meets it: N subcatchments (10 ac, CN 75, Tc 0.3 h), each
// draining to its own pond of custom stage storage with a rating-table outlet, the ponds chained
// in tens; NRCS Type II 24-hour storm of 5 in; 30 hours every 36 s; SCS TR-20; Stor-Ind. Opening
// the file, calculating every node, saving and closing are timed separately, and each benchmark
// reports the peak resident memory of the process so far per node.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/MessageDialog.h"
#include "project/Mesg.h"
#include "project/Project.h"
#include "project/Settings.h"

namespace {

constexpr int PondsInChain = 10;

// The program's data folder beside this file's folder: units, rainfall and unit hydrograph.
std::string ShippedDataFolder() {
  const std::string file = __FILE__;
  return file.substr(0, file.find_last_of('/') + 1) + "../data/";
}

// The project text of a network of count subcatchments and count ponds, nodes in the order a
// save writes them.
std::string NetworkText(int count) {
  std::string text =
      "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\nInputUnits=English\r\n"
      "ReportUnits=English\r\nTimeSpan=0 108000\r\nTimeInc=36\r\nRunoffMethod=SCS TR-20\r\n"
      "ReachMethod=Stor-Ind\r\nPondMethod=Stor-Ind\r\nUH=SCS\r\nRainEvent=5 in\r\n"
      "\r\n[EVENT]\r\nRainEvent=5 in\r\nStormType=Type II 24-hr\r\nStormDepth=0.416666666666667\r\n";
  const int columns = 100;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    text += "\r\n[NODE]\r\nNumber=" + n + "S\r\nType=Subcat\r\nXYPos=" +
            std::to_string(i % columns * 3) + " " + std::to_string(i / columns * 6) +
            "\r\nOutflow=" + n + "P\r\n[AREA]\r\nArea=435600\r\nCN=75\r\n[TC]\r\nMethod=Direct\r\n"
            "Tc=1080\r\n";
  }
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    text += "\r\n[NODE]\r\nNumber=" + n + "P\r\nType=Pond\r\nXYPos=" +
            std::to_string(i % columns * 3) + " " + std::to_string(i / columns * 6 + 3) + "\r\n";
    if (i % PondsInChain != 0 && i < count) text += "Outflow=" + std::to_string(i + 1) + "P\r\n";
    text +=
        "[STORAGE]\r\n[STAGE]\r\nElev=100\r\nArea=5000\r\n[STAGE]\r\nElev=105\r\nArea=8000\r\n"
        "[STAGE]\r\nElev=110\r\nArea=12000\r\n[STAGE]\r\nElev=120\r\nArea=20000\r\n"
        "[DEVICE]\r\nType=Special\r\nInvert=100\r\nRouting=Primary\r\nStage=0 0\r\n"
        "Stage=1 4\r\nStage=2 12\r\nStage=4 40\r\nStage=8 150\r\nStage=20 900\r\n";
  }
  return text;
}

// The network files written so far, by size; removed at exit.
struct TNetworkFiles {
  std::map<int, std::string> Names;
  ~TNetworkFiles() {
    for (const auto& [count, name] : Names) std::remove(name.c_str());
  }
};

// The network's project file for count subcatchments, written once per size.
const std::string& NetworkFile(int count) {
  static TNetworkFiles files;
  auto found = files.Names.find(count);
  if (found != files.Names.end()) return found->second;
  const std::string file = "/tmp/pluvexis-network-bench-" + std::to_string(getpid()) + "-" +
                           std::to_string(count) + ".pxp";
  std::ofstream(file, std::ios::binary) << NetworkText(count);
  return files.Names.emplace(count, file).first->second;
}

// The program always has its message window, which every run writes a line a node to.
TRecordingMesgWindow& MessageWindow() {
  static TRecordingMesgWindow window;
  return window;
}

void Prepare() {
  Settings().DataFolder = ShippedDataFolder();
  Settings().BackupInt = 0;
  MessageLog().SetWindow(&MessageWindow());
  // The alert of the first warning of each project is answered without printing it.
  static TScriptedMessageDialog dialogs;
  SetMessageDialogHook(&dialogs);
}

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
