// Speed of the readers on long lines and long sections: a [LANDUSE] line and a hydrograph line of
// many values, a CSV line of many fields, a pond whose custom storage has many [STAGE] rows, nodes
// of many sub-sections ([AREA], [DEVICE], older [STAGE], [FLOW]), a reach of many [STAGE] or
// [SEGMENT] rows, a chamber definition's "width=" line of many values, an event lookup file of many
// states, an external hydrograph CSV of many columns, and TR-20 imports of many rainfall tables
// (a WinTR-20 file's distributions, a deck's tables each with its computation). Each should take
// time linear in its length.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "exchange/TR20Import.h"
#include "project/Csv.h"
#include "project/Futils.h"
#include "project/Hydro.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"
#include "routing/ChamberPrefab.h"
#include "routing/Pond.h"
#include "runoff/EventLookup.h"
#include "runoff/ExtData.h"

namespace {

// The program's data folder, as the build names it: units, rainfall and unit hydrograph.
std::string ShippedDataFolder() { return std::string(PLUVEXIS_DATA) + "/"; }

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

// A reach of count rows: argument 0 [STAGE] rows of a stage-discharge table, 1 [SEGMENT] rows of
// a cross section.
void BM_ReachRows(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool segments = state.range(1) == 1;
  std::string reach = "[NODE]\r\nNumber=1R\r\nType=Reach\r\nLength=100\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    reach += segments ? "[SEGMENT]\r\nDist=" + n + "\r\nElev=" + std::to_string(i % 7) + "\r\n"
                      : "[STAGE]\r\nDepth=" + n + "\r\nArea=" + n + "\r\nDisch=" + n + "\r\n";
  }
  ReadProject(state, ProjectLines(reach));
}

// The folder of this process's benchmark files, made once.
std::string BenchFolder() {
  static const std::string folder = [] {
    const std::string path = GetTempFolder() + "pluvexis-reader-bench-" + std::to_string(getpid()) + "/";
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

// A chamber definition whose stages come from one "width=" line of count values a step apart.
void BM_ChamberWidthLine(benchmark::State& state) {
  Settings().DataFolder = ShippedDataFolder();
  const int count = static_cast<int>(state.range(0));
  WriteFileAtomic(BenchFolder() + "Long.pxc",
                  "length=4\r\ndepthinc=0.01\r\nwidth=" + Values(count, " ") + "\r\n");
  TProject project;
  project.Path = BenchFolder();
  TPond pond(&project);
  auto& chamber = static_cast<TChamberPrefab&>(pond.AppendStorage(static_cast<int>(TChamberType::Prefab)));
  chamber.Model = "Long";
  for (auto _ : state) {
    chamber.Invalidate();
    chamber.Validate();
    benchmark::DoNotOptimize(chamber.StageCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// An event lookup file of count rows, each of its own state, and the list of its states.
void BM_LookupStates(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TStringList lines = {"ID,State,County,Storm,1-yr,2-yr"};
  for (int i = 0; i < count; ++i)
    lines.push_back(std::to_string(i) + ",S" + std::to_string(i) + ",County,II,2.5,3.1");
  for (auto _ : state) {
    const TLookupTable table = ParseLookupTable("Lookup.txt", lines);
    benchmark::DoNotOptimize(TableStates(table).size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// An external hydrograph CSV of count flow columns and a few rows.
void BM_ExternalCsvColumns(benchmark::State& state) {
  Settings().DataFolder = ShippedDataFolder();
  const int count = static_cast<int>(state.range(0));
  std::string text = "Time (hours)";
  for (int c = 0; c < count; ++c) text += ",H" + std::to_string(c) + " (cfs)";
  text += "\r\n";
  for (int row = 0; row < 4; ++row) text += std::to_string(row) + "," + Values(count, ",") + "\r\n";
  WriteFileAtomic(BenchFolder() + "Wide.csv", text);
  TProject project;
  project.Path = BenchFolder();
  for (auto _ : state) {
    const TExtData data("Wide.csv", project);
    benchmark::DoNotOptimize(data.HydroCount());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// A TR-20 file of count rainfall tables of 25 values, imported into a new project: argument 1 is
// 0 for a WinTR-20 file, 1 for a DOS deck whose every table has its computation card.
void BM_TR20RainfallTables(benchmark::State& state) {
  Settings().DataFolder = ShippedDataFolder();
  const int count = static_cast<int>(state.range(0));
  const bool deck = state.range(1) == 1;
  const auto at = [](std::string line, std::size_t column, const std::string& text) {
    if (line.size() < column - 1) line.resize(column - 1, ' ');
    return line + text;
  };
  std::string text = deck ? "JOB TR-20\r\n" : "WinTR-20: Version 1.11\r\nTables\r\nBench\r\nRAINFALL DISTRIBUTION:\r\n";
  for (int table = 0; table < count; ++table) {
    if (deck) text += at(at("5 RAINFL", 11, "7"), 25, "1.0") + "\r\n";
    else text += at(at("", 11, "T" + std::to_string(table)), 31, "1.0") + "\r\n";
    for (int row = 0; row < 5; ++row) {
      std::string line = deck ? "8" : "";
      for (int k = 0; k < 5; ++k) {
        const double value = (row * 5 + k) / 24.0 > 1 ? 1 : (row * 5 + k) / 24.0;
        line = at(line, deck ? 13 + 12 * k : 21 + 10 * k, std::to_string(value).substr(0, 6));
      }
      text += line + "\r\n";
    }
    if (deck)
      text += " 9ENDTBL\r\n" + at(at(at(at(at("7 COMPUT", 11, "7"), 25, "0.0"), 37, "5.0"), 49, "1.0"), 61, "7") + "\r\n";
  }
  const std::string file = BenchFolder() + (deck ? "Tables.dat" : "Tables.inp");
  WriteFileAtomic(file, text);
  for (auto _ : state) {
    const TTR20ImportResult result = ImportTR20ToFile(file, BenchFolder() + "Tables.pxp", nullptr);
    if (!result.FailureMessage.empty()) state.SkipWithError(result.FailureMessage.c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// A sub-area table of count rows, ten sub-areas a subcatchment, imported into a new project made
// from the shipped template: the table read, checked and applied (the project's making and
// freeing are outside the time).
void BM_SubAreaTableImport(benchmark::State& state) {
  Settings().DataFolder = ShippedDataFolder();
  Settings().UnitsFile = "English";
  const int count = static_cast<int>(state.range(0));
  std::string text = "Node Number,Subarea Number,Ground Cover,Soil Group,CN,Area (acres),AreaID\r\n";
  for (int row = 0; row < count; ++row)
    text += std::to_string(row / 10 + 1) + "S," + std::to_string(row % 10 + 1) + ",Lawn,B," +
            std::to_string(61 + row % 30) + ",0." + std::to_string(row % 9 + 1) + ",A" + std::to_string(row) + "\r\n";
  const std::string table = BenchFolder() + "Areas.csv";
  WriteFileAtomic(table, text);
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<TProject>();
    const bool opened = project->OpenProject(BenchFolder() + "Areas.pxp", true);
    state.ResumeTiming();
    if (opened) project->ImportSubAreas(table);
    state.PauseTiming();
    const bool whole = opened && project->Nodes.Count() == count / 10;
    project.reset();
    state.ResumeTiming();
    if (!whole) {
      state.SkipWithError(opened ? "the import made other subcatchments" : "the new project did not open");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_SubAreaTableImport)->Unit(benchmark::kMillisecond)->Arg(20000)->Arg(200000);
BENCHMARK(BM_TR20RainfallTables)->Unit(benchmark::kMillisecond)->ArgsProduct({{500, 1000, 2000}, {0, 1}});
BENCHMARK(BM_ReachRows)->Unit(benchmark::kMillisecond)->ArgsProduct({{2500, 10000, 40000}, {0, 1}});
BENCHMARK(BM_ChamberWidthLine)->Unit(benchmark::kMillisecond)->Arg(4000)->Arg(16000)->Arg(64000);
BENCHMARK(BM_LookupStates)->Unit(benchmark::kMillisecond)->Arg(2500)->Arg(10000)->Arg(40000);
BENCHMARK(BM_ExternalCsvColumns)->Unit(benchmark::kMillisecond)->Arg(1000)->Arg(4000)->Arg(16000);
BENCHMARK(BM_NodeSubSections)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{2500, 10000, 40000}, {0, 1, 2, 3}});
BENCHMARK(BM_LandUseLine)->Unit(benchmark::kMillisecond)->Arg(16000)->Arg(64000)->Arg(256000);
BENCHMARK(BM_HydrographLine)->Unit(benchmark::kMillisecond)->Arg(16000)->Arg(64000)->Arg(256000);
BENCHMARK(BM_CsvLine)->Unit(benchmark::kMillisecond)->Arg(16000)->Arg(64000)->Arg(256000);
BENCHMARK(BM_CustomStorageRows)->Unit(benchmark::kMillisecond)->Arg(2500)->Arg(10000)->Arg(40000);
