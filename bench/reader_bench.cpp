// Speed of the readers on long lines and long sections: a [LANDUSE] line and a hydrograph line of
// many values, a CSV line of many fields, a pond whose custom storage has many [STAGE] rows, and
// nodes of many sub-sections ([AREA], [DEVICE], older [STAGE], [FLOW]). Each should take time
// linear in its length.
#include <benchmark/benchmark.h>

#include <string>

#include "project/Csv.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"

namespace {

std::string ShippedDataFolder() {
  const std::string file = __FILE__;
  return file.substr(0, file.find_last_of('/') + 1) + "../data/";
}

std::string Values(int count, const char* separator) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += separator;
    text += std::to_string(i % 1000) + ".25";
  }
  return text;
}

TStringList ProjectLines(const std::string& body) {
  return SplitTextLines(
      "[Pluvexis]\r\nFileUnits=English\r\nCalcUnits=English\r\nInputUnits=English\r\n"
      "ReportUnits=English\r\n" +
      body);
}

// Reads the lines into a fresh project every iteration.
void ReadProject(benchmark::State& state, const TStringList& lines) {
  Settings().DataFolder = ShippedDataFolder();
  for (auto _ : state) {
    TProject project;
    LoadProjectFromStrings(project, lines, lmSkipDuplicates, lsAllSections);
    benchmark::DoNotOptimize(project.Nodes.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LandUseLine(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ReadProject(state, ProjectLines("[LANDUSE]\r\nPollutants= TSS\r\nLawn= " + Values(count, " ") +
                                  "\r\n"));
}

void BM_HydrographLine(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const TStringList section = {"Dt=60", "Flow=" + Values(count, " ")};
  for (auto _ : state) {
    TStringList lines = section;
    THydro hydro("Inflow");
    hydro.ReadFromStrings(lines, 1, 1);
    benchmark::DoNotOptimize(hydro.Count());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_CsvLine(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string line = Values(count, ",");
  TCSVValues values;
  for (auto _ : state) {
    ParseCsvValues(line, values);
    benchmark::DoNotOptimize(values.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_CustomStorageRows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::string pond = "[NODE]\r\nNumber=1P\r\nType=Pond\r\n[STORAGE]\r\n";
  for (int i = 0; i < count; ++i)
    pond += "[STAGE]\r\nElev=" + std::to_string(100 + i) + "\r\nArea=" + std::to_string(1000 + i) +
            "\r\n";
  ReadProject(state, ProjectLines(pond));
}

// A node of count sub-sections of one kind: argument 0 a subcatchment of [AREA]s, 1 a pond of
// [DEVICE]s, 2 a pond of older [STAGE] rows without a [STORAGE] header, 3 a link of [FLOW] tables.
void BM_NodeSubSections(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(1));
  const int count = static_cast<int>(state.range(0));
  static const char* const types[] = {"Subcat", "Pond", "Pond", "Link"};
  std::string node = "[NODE]\r\nNumber=1X\r\nType=" + std::string(types[kind]) + "\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    switch (kind) {
      case 0: node += "[AREA]\r\nArea=" + n + "\r\nCN=75\r\nDesc=Lot " + n + "\r\n"; break;
      case 1: node += "[DEVICE]\r\nType=Orifice\r\nInvert=" + n + "\r\nDiam=1\r\n"; break;
      case 2: node += "[STAGE]\r\nElev=" + n + "\r\nArea=" + n + "\r\n"; break;
      default: node += "[FLOW]\r\nEvent=E" + n + "\r\ndt=600\r\nFlow= 0 5 10 5 0\r\n"; break;
    }
  }
  ReadProject(state, ProjectLines(node));
}

}  // namespace

BENCHMARK(BM_NodeSubSections)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{2500, 10000, 40000}, {0, 1, 2, 3}});
BENCHMARK(BM_LandUseLine)->Unit(benchmark::kMillisecond)->Arg(16000)->Arg(64000)->Arg(256000);
BENCHMARK(BM_HydrographLine)->Unit(benchmark::kMillisecond)->Arg(16000)->Arg(64000)->Arg(256000);
BENCHMARK(BM_CsvLine)->Unit(benchmark::kMillisecond)->Arg(16000)->Arg(64000)->Arg(256000);
BENCHMARK(BM_CustomStorageRows)->Unit(benchmark::kMillisecond)->Arg(2500)->Arg(10000)->Arg(40000);
