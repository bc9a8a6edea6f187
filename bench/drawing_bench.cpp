// Speed and memory of the watershed import from a drawing as a user meets it: each measured run
// is a fresh process that imports a lot grid drawing (every lot a boundary with its number, four
// more texts and, in some cases, a square or a round pond, on one grass cover and soil strips a
// row of lots each) into an empty
// project, the drawing saved at the end; and one boundary of many vertices. Each run reports the
// import's wall time, the process's peak resident memory and what reading the drawing added to
// it, each against the drawing's size, and a hash of the table and the drawing written, so that
// a change in speed can be shown to change no result.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../tests/exchange/DrawingTestSupport.h"
#include "FreshProcess.h"
#include "NetworkSupport.h"
#include "exchange/CadBridge.h"
#include "exchange/DrawingImport.h"
#include "exchange/DrawingLink.h"
#include "exchange/DxfBridge.h"
#include "project/Futils.h"
#include "project/Project.h"

namespace {

using fresh_process::FiguresDescriptor;
using fresh_process::MonotonicSeconds;

constexpr const char* DrawingVariable = "PLUVEXIS_DRAWING_BENCH_FILE";
// Set (to anything), the child ticks every cover of the shipped ground-cover table besides the
// drawing's two, as a new user does: most of them name layers the drawing does not have.
constexpr const char* EveryCoverVariable = "PLUVEXIS_DRAWING_BENCH_EVERY_COVER";
constexpr double Lot = 100;  // ft, a lot's side

// Entities in the form of one release: R2000 (LWPOLYLINE, subclass markers, CR LF, as the fixture
// Watershed2000.dxf) or R12 (POLYLINE with VERTEX and SEQEND records, LF, as Watershed12.dxf).
// In full form (R2000 only), every entity carries the groups a drawing program writes even at
// their defaults (linetype, colour, lineweight, a polyline's width, a text's style, rotation,
// width factor, justification, alignment point and extrusion) and numbers are written to 16
// digits: a drawing of the same lots takes about twice the bytes.
class TDrawingText {
public:
  // unit: the header's $INSUNITS code the drawing is written in (feet, millimetres, kilometres),
  // every length drawn to scale in it.
  explicit TDrawingText(bool r12, bool full = false, int unit = 2)
      : R12(r12), Full(full && !r12), LineEnd(r12 ? "\n" : "\r\n"), Unit(unit),
        Scale(unit == 4 ? 304.8 : unit == 7 ? 0.0003048 : 1) {}
  std::string Text;
  void Polyline(const std::string& layer, const std::vector<std::array<double, 2>>& points) {
    if (R12) {
      Start("POLYLINE", layer, nullptr);
      Add(66, "1"), Add(10, "0.0"), Add(20, "0.0"), Add(30, "0.0"), Add(70, "1");
      for (const auto& [x, y] : points) {
        Start("VERTEX", layer, nullptr);
        Add(10, Number(x)), Add(20, Number(y)), Add(30, "0.0");
      }
      Start("SEQEND", layer, nullptr);
      return;
    }
    Start("LWPOLYLINE", layer, "AcDbPolyline");
    Add(90, std::to_string(points.size()));
    Add(70, "1");
    if (Full) Add(43, "0.0");
    for (const auto& [x, y] : points) Add(10, Number(x)), Add(20, Number(y));
  }
  void Label(const std::string& layer, double x, double y, const std::string& text) {
    Start("TEXT", layer, R12 ? nullptr : "AcDbText");
    Add(10, Number(x)), Add(20, Number(y)), Add(30, "0.0"), Add(40, "3.0"), Add(1, text);
    if (Full) {
      Add(50, "0.0"), Add(41, "1.0"), Add(51, "0.0"), Add(7, "STANDARD"), Add(71, "0"), Add(72, "0");
      Add(11, Number(x)), Add(21, Number(y)), Add(31, "0.0");
      Add(210, "0.0"), Add(220, "0.0"), Add(230, "1.0");
    }
    if (!R12) Add(100, "AcDbText");
    if (Full) Add(73, "0");
  }
  // A solid hatch of an outer path and its islands, each a polyline path (release 2000).
  void Hatch(const std::string& layer, const std::vector<std::array<double, 2>>& outer,
             const std::vector<std::vector<std::array<double, 2>>>& islands) {
    Start("HATCH", layer, "AcDbHatch");
    Add(10, "0.0"), Add(20, "0.0"), Add(30, "0.0"), Add(210, "0.0"), Add(220, "0.0"), Add(230, "1.0");
    Add(2, "SOLID"), Add(70, "1"), Add(71, "0"), Add(91, std::to_string(1 + islands.size()));
    const auto path = [&](const std::vector<std::array<double, 2>>& ring, bool isOuter) {
      Add(92, isOuter ? "3" : "2"), Add(72, "0"), Add(73, "1"), Add(93, std::to_string(ring.size()));
      for (const auto& [x, y] : ring) Add(10, Number(x)), Add(20, Number(y));
      Add(97, "0");
    };
    path(outer, true);
    for (const auto& island : islands) path(island, false);
    Add(75, "1"), Add(76, "1"), Add(98, "1"), Add(10, Number(outer[0][0] + 1)), Add(20, Number(outer[0][1] + 1));
  }
  void Circle(const std::string& layer, double x, double y, double radius) {
    Start("CIRCLE", layer, R12 ? nullptr : "AcDbCircle");
    if (Full) Add(39, "0.0");
    Add(10, Number(x)), Add(20, Number(y)), Add(30, "0.0"), Add(40, Number(radius));
    if (Full) Add(210, "0.0"), Add(220, "0.0"), Add(230, "1.0");
  }
  // The fixture of the release (its header and tables) around the entities, at state-plane
  // coordinates.
  std::string Drawing() const {
    const std::string fixture = ReadFileToString(std::string(PLUVEXIS_FIXTURES) + "/drawing/" +
                                                 (R12 ? "Watershed12.dxf" : "Watershed2000.dxf"));
    const std::string header = "ENTITIES" + LineEnd;
    const auto first = fixture.find(header) + header.size();
    const auto end = fixture.find("  0" + LineEnd + "ENDSEC", first);
    std::string drawing = fixture.substr(0, first) + Text + fixture.substr(end);
    const std::string feet = "$INSUNITS" + LineEnd + " 70" + LineEnd + "2" + LineEnd;
    if (const auto at = drawing.find(feet); at != std::string::npos && Unit != 2)
      drawing.replace(at, feet.size(), "$INSUNITS" + LineEnd + " 70" + LineEnd + std::to_string(Unit) + LineEnd);
    return drawing;
  }

private:
  void Start(const char* type, const std::string& layer, const char* subclass) {
    char handle[32];
    std::snprintf(handle, sizeof handle, "%X", NextHandle++);
    Add(0, type), Add(5, handle);
    if (subclass) Add(330, "1F"), Add(100, "AcDbEntity");
    Add(8, layer);
    if (Full) Add(6, "ByLayer"), Add(62, "256"), Add(370, "-1");
    if (subclass) Add(100, subclass);
  }
  void Add(int code, const std::string& value) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", code);
    Text += text + LineEnd + value + LineEnd;
  }
  std::string Number(double value) const {
    char text[32];
    std::snprintf(text, sizeof text, Full || Scale != 1 ? "%.16g" : "%.10g", value * Scale);
    return text;
  }
  bool R12, Full;
  std::string LineEnd;
  int Unit;
  double Scale;  // drawing units a foot
  unsigned NextHandle = 0x1000;
};

constexpr double East = 600000, North = 200000;  // ft, where the site stands

// A lot's pond: none, a square of 20 x 20 ft (a polyline of four corners), or a round one of
// radius 8 ft (a circle, which the import draws as about 90 chords).
enum TPond { NoPond, SquarePond, RoundPond };

// In full form the grid stands off round numbers, as a surveyed one does. With a street, the rows
// of lots stand that many feet apart: the grass and each row's soil strip run on over the street
// above the row, which no boundary holds; with roads, each street is paved (a polyline on the
// pond's cover layer across the grid), which leaves the grass a strip a row.
std::string LotGrid(int lots, TPond pond, bool r12, bool full = false, double street = 0, bool roads = false,
                    int unit = 2) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(lots)));
  const int rows = (lots + columns - 1) / columns;
  TDrawingText d(r12, full, unit);
  const double East = full ? ::East + 0.3141592653589793 : ::East;
  const double North = full ? ::North + 0.2718281828459045 : ::North;
  const double pitch = Lot + street;  // from a row to the next
  d.Polyline("COVER-GRASS", {{East, North}, {East + columns * Lot, North},
                             {East + columns * Lot, North + rows * pitch}, {East, North + rows * pitch}});
  for (int row = 0; row < rows; ++row) {
    const double y = North + row * pitch, top = North + (row + 1) * pitch;
    d.Polyline("SOILS", {{East, y}, {East + columns * Lot, y}, {East + columns * Lot, top}, {East, top}});
    d.Label("SOIL-LETTERS", East + 5, y + 5, row % 2 ? "B" : "C");
    if (roads && street > 0)
      d.Polyline("COVER-PAVEMENT", {{East, y + Lot}, {East + columns * Lot, y + Lot}, {East + columns * Lot, top}, {East, top}});
  }
  for (int i = 0; i < lots; ++i) {
    // Corners shared with the next lot are worked out as that lot's own, bit for bit.
    const double x = East + (i % columns) * Lot, y = North + (i / columns) * pitch;
    const double right = East + (i % columns + 1) * Lot;
    const double top = street == 0 ? North + (i / columns + 1) * Lot : y + Lot;
    d.Polyline("SUBCATS", {{x, y}, {right, y}, {right, top}, {x, top}});
    if (pond == SquarePond)
      d.Polyline("COVER-PAVEMENT", {{x + 60, y + 60}, {x + 80, y + 60}, {x + 80, y + 80}, {x + 60, y + 80}});
    if (pond == RoundPond) d.Circle("COVER-PAVEMENT", x + 70, y + 70, 8);
    d.Label("SUBCAT-NUMBERS", x + 50, y + 50, std::to_string(i + 1) + "S");
    for (int k = 1; k <= 4; ++k) d.Label("LOT-TEXT", x + 10, y + 8 * k, "Lot " + std::to_string(i + 1) + "/" + std::to_string(k));
  }
  return d.Drawing();
}

// One subcatchment whose boundary is a circle of that many vertices, on one grass cover.
std::string LongBoundary(int vertices) {
  TDrawingText d(false);
  const double radius = 500;
  d.Polyline("COVER-GRASS", {{East - 600, North - 600}, {East + 600, North - 600}, {East + 600, North + 600}, {East - 600, North + 600}});
  d.Polyline("SOILS", {{East - 600, North - 600}, {East + 600, North - 600}, {East + 600, North + 600}, {East - 600, North + 600}});
  d.Label("SOIL-LETTERS", East - 590, North - 590, "B");
  std::vector<std::array<double, 2>> circle;
  for (int k = 0; k < vertices; ++k) {
    const double angle = 2 * 3.14159265358979 * k / vertices;
    circle.push_back({East + radius * std::cos(angle), North + radius * std::sin(angle)});
  }
  d.Polyline("SUBCATS", circle);
  d.Label("SUBCAT-NUMBERS", East, North, "1S");
  return d.Drawing();
}

// A school's or a warehouse district's roofs: that many roofs of 10 x 10 ft, 20 ft apart, on the
// pavement layer over one lawn, in four subcatchments (the site's quarters) on one soil: each
// subcatchment holds a quarter of the roofs as sub-areas of its own.
std::string RoofSite(int roofs) {
  const int side = 2 * static_cast<int>(std::ceil(std::sqrt(roofs) / 2));  // roofs a row, even
  const double pitch = 20, size = side * pitch;
  TDrawingText d(false);
  const auto square = [&](const char* layer, double x, double y, double width) {
    d.Polyline(layer, {{x, y}, {x + width, y}, {x + width, y + width}, {x, y + width}});
  };
  square("COVER-GRASS", East, North, size);
  square("SOILS", East, North, size);
  d.Label("SOIL-LETTERS", East + 1, North + 1, "B");
  for (int quarter = 0; quarter < 4; ++quarter) {
    const double x = East + (quarter % 2) * size / 2, y = North + (quarter / 2) * size / 2;
    square("SUBCATS", x, y, size / 2);
    d.Label("SUBCAT-NUMBERS", x + size / 4 + 10, y + size / 4 + 10, std::to_string(quarter + 1) + "S");
  }
  for (int i = 0; i < roofs; ++i) square("COVER-PAVEMENT", East + (i % side) * pitch + 5, North + (i / side) * pitch + 5, 10);
  return d.Drawing();
}

// A site of that many lots of 100 x 100 ft in a square grid, each with its number and a roof of
// 30 x 30 ft on the pavement layer, on one soil; the lawn is hatched either as one hatch over the
// whole grid with every roof an island, or lot by lot, each lot's hatch with its roof an island.
// Both give the same ground.
std::string IslandSite(int lots, bool oneHatch) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(lots)));
  const int rows = (lots + columns - 1) / columns;
  TDrawingText d(false);
  using TRing = std::vector<std::array<double, 2>>;
  const auto box = [](double x, double y, double width, double height) -> TRing {
    return {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
  };
  const auto roof = [&](int i) { return box(East + (i % columns) * Lot + 35, North + (i / columns) * Lot + 35, 30, 30); };
  d.Polyline("SOILS", box(East, North, columns * Lot, rows * Lot));
  d.Label("SOIL-LETTERS", East + 1, North + 1, "B");
  if (oneHatch) {
    // The lots of a last row left short are not the lawn's.
    std::vector<TRing> islands;
    for (int i = 0; i < lots; ++i) islands.push_back(roof(i));
    const int full = lots / columns, rest = lots % columns;
    TRing outer = box(East, North, columns * Lot, full * Lot);
    if (rest > 0)
      outer = {{East, North}, {East + columns * Lot, North}, {East + columns * Lot, North + full * Lot},
               {East + rest * Lot, North + full * Lot}, {East + rest * Lot, North + (full + 1) * Lot},
               {East, North + (full + 1) * Lot}};
    d.Hatch("COVER-GRASS", outer, islands);
  }
  for (int i = 0; i < lots; ++i) {
    const double x = East + (i % columns) * Lot, y = North + (i / columns) * Lot;
    d.Polyline("SUBCATS", box(x, y, Lot, Lot));
    d.Label("SUBCAT-NUMBERS", x + 5, y + 90, std::to_string(i + 1) + "S");
    d.Polyline("COVER-PAVEMENT", roof(i));
    if (!oneHatch) d.Hatch("COVER-GRASS", box(x, y, Lot, Lot), {roof(i)});
  }
  return d.Drawing();
}

// The drawings written so far; removed at exit.
struct TDrawingFiles {
  std::map<std::string, std::string> Names;
  ~TDrawingFiles() {
    for (const auto& [key, name] : Names) std::remove(name.c_str());
  }
};

const std::string& DrawingFile(const std::string& key, const std::function<std::string()>& make) {
  static TDrawingFiles files;
  auto found = files.Names.find(key);
  if (found != files.Names.end()) return found->second;
  const std::string file = "/tmp/pluvexis-drawing-bench-" + std::to_string(getpid()) + "-" + key + ".dxf";
  std::ofstream(file, std::ios::binary) << make();
  return files.Names.emplace(key, file).first->second;
}

unsigned long long Fnv(const std::string& text, unsigned long long hash = 1469598103934665603ull) {
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// The process's resident memory now, in bytes.
double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double PeakResidentBytes() { return static_cast<double>(fresh_process::PeakResidentKiB()) * 1024; }

class TQuietStatus : public TDrawingImportStatus {
public:
  bool Step(const std::string& message) override {
    // What reading the drawing took (the bytes read and the drawing made of them) is the
    // resident memory that the opening step added.
    if (Last.rfind("Opening", 0) == 0) OpenedBytes = ResidentBytes() - BeforeOpening;
    if (message.rfind("Opening", 0) == 0) BeforeOpening = ResidentBytes();
    TimeImportingData(message);
    EndStep();
    Last = message;
    return false;
  }
  // With PLUVEXIS_DRAWING_BENCH_STEPS set, each step's own figures go to the error output: its
  // wall time, the resident memory it added and how far it raised the peak, in MB; and the heap
  // in use at its end, which tells what the step keeps from what it freed but still holds
  // resident.
  void EndStep() {
    if (std::getenv("PLUVEXIS_DRAWING_BENCH_STEPS") == nullptr) return;
    const double resident = ResidentBytes(), peak = PeakResidentBytes();
    const double heap = static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd);
    const double now = MonotonicSeconds();
    if (!Last.empty())
      std::fprintf(stderr, "step %-36s %7.2f s  resident %+7.1f  peak %+7.1f  (peak %.1f, heap in use %.1f)\n",
                   Last.c_str(), now - StepStart, (resident - StepResident) / 1e6, (peak - StepPeak) / 1e6, peak / 1e6,
                   heap / 1e6);
    else
      std::fprintf(stderr, "step %-36s resident %7.1f  peak %7.1f  (heap in use %.1f)\n", "(before)", resident / 1e6,
                   peak / 1e6, heap / 1e6);
    StepResident = resident, StepPeak = peak, StepStart = now;
  }
  // The wall time of the step "Importing data" (the sub-area table into the project).
  void TimeImportingData(const std::string& message) {
    const double now = MonotonicSeconds();
    if (Last == "Importing data") ImportingDataSeconds = now - ImportingDataStart;
    if (message == "Importing data") ImportingDataStart = now;
  }
  double ImportingDataStart = 0, ImportingDataSeconds = 0;
  double BeforeOpening = 0, OpenedBytes = 0, StepResident = 0, StepPeak = 0, StepStart = MonotonicSeconds();
  void Log(const std::string& message) override { Logged += message + "\n"; }
  std::string LastMessage() const override { return Last; }
  std::string Last, Logged;
};

// Counts the redraws the import asks of the drawing window: the program's window makes its shapes
// and paints again after each (once a paint), which this headless one leaves out.
class TCountingView : public TDrawingView {
public:
  void ShowDrawing(const TOpenDrawing&) override { ++Redraws; }
  void RaiseDrawing(const TOpenDrawing&) override {}
  void BringIntoView(const TOpenDrawing&, const std::vector<std::string>&) override {}
  void CloseDrawing(const TOpenDrawing&) override {}
  int Redraws = 0;
};

// The measured process: a copy of the drawing in a folder of its own, imported once into a
// project with the grass, the pond (the pavement layer, CN 98) and the boundary layers (and, with
// EveryCoverVariable, every cover of the shipped table).
[[noreturn]] void RunChild(const char* drawing) {
  network_bench::PrepareProgram();
  SetDrawingLinkPause([](int) {});  // the half-second flash of each layer checked is no work
  const std::string folder = "/tmp/pluvexis-drawing-bench-child-" + std::to_string(getpid()) + "/";
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(drawing, folder + "Site.dxf");
  TProject project;
  project.Path = folder;
  project.Name = "Site";
  project.SetInputUnits("English");
  project.SetReportUnits("English");
  SetDrawingImportSettings(project, "Pond");
  if (std::getenv(EveryCoverVariable) != nullptr) project.GroundCoverKeys.clear();
  TCountingView view;
  SetDrawingView(&view);
  // A drawing that names its unit is taken in it (Automatic), as the grids in millimetres and
  // kilometres must be; one of release 12 names none, and is taken in feet.
  {
    std::string header(1 << 16, '\0');  // the header stands at the start
    std::ifstream(drawing, std::ios::binary).read(header.data(), static_cast<std::streamsize>(header.size()));
    if (header.find("$INSUNITS") != std::string::npos) project.ImportItems.reset(imFeet);
  }
  TQuietStatus status;
  bool ok = false;
  const double start = MonotonicSeconds();
  try {
    ok = ImportFromDrawing(project, folder + "Site.dxf", status);
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", error.Message.c_str());
  }
  const double end = MonotonicSeconds();
  status.EndStep();
  // The import's peak, read before the hash below reads the drawing written into a text of its
  // own (that text would set the peak once the import's is below the drawing's size over it).
  const double peak = PeakResidentBytes();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const unsigned long long hash =
      Fnv(ReadFileToString(folder + "Site.dxf"), Fnv(ReadFileToString(folder + "Site~SubAreas.csv"), Fnv(status.Logged)));
  dprintf(FiguresDescriptor, "%d %.9f %ld %.6f %.6f %d %016llx %.0f %.6f %d\n", ok ? 1 : 0, end - start,
          static_cast<long>(peak / 1024), fresh_process::Seconds(usage.ru_utime), fresh_process::Seconds(usage.ru_stime),
          project.NodeCount(true), hash, status.OpenedBytes, status.ImportingDataSeconds, view.Redraws);
  std::filesystem::remove_all(folder);
  _exit(ok ? 0 : 1);
}

void ImportFreshly(benchmark::State& state, const std::string& file) {
  double peak = 0, user = 0, system = 0, nodes = 0, opened = 0, importing = 0, redraws = 0;
  std::string hash;
  for (auto _ : state) {
    const fresh_process::TRun run = fresh_process::Run(DrawingVariable, file);
    int ok = 0, nodeCount = 0, redrawCount = 0;
    double seconds = 0, userSeconds = 0, systemSeconds = 0;
    long peakKb = 0;
    double openedBytes = 0, importingSeconds = 0;
    char hashText[32] = {};
    if (std::sscanf(run.Figures.c_str(), "%d %lf %ld %lf %lf %d %31s %lf %lf %d", &ok, &seconds, &peakKb,
                    &userSeconds, &systemSeconds, &nodeCount, hashText, &openedBytes, &importingSeconds,
                    &redrawCount) != 10 ||
        ok != 1 || !run.Exited) {
      state.SkipWithError("the fresh process failed");
      return;
    }
    state.SetIterationTime(seconds);
    peak += static_cast<double>(peakKb) * 1024, user += userSeconds, system += systemSeconds;
    nodes = nodeCount;
    opened += openedBytes;
    importing += importingSeconds;
    redraws += redrawCount;
    hash = hashText;
  }
  const double runs = static_cast<double>(state.iterations());
  const double drawingBytes = static_cast<double>(std::filesystem::file_size(file));
  state.counters["nodes"] = nodes;
  state.counters["drawing_MB"] = drawingBytes / 1e6;
  state.counters["peak_MB"] = peak / runs / 1e6;
  state.counters["peak/drawing"] = peak / runs / drawingBytes;
  state.counters["opened/drawing"] = opened / runs / drawingBytes;
  state.counters["user_s"] = user / runs;
  state.counters["sys_s"] = system / runs;
  state.counters["importing_data_s"] = importing / runs;
  state.counters["redraws"] = redraws / runs;
  state.SetLabel("results " + hash);
}

const char* PondKey(TPond pond) { return pond == SquarePond ? "ponds" : pond == RoundPond ? "round" : ""; }

void BM_ImportLotGrid(benchmark::State& state) {
  const int lots = static_cast<int>(state.range(0));
  const auto pond = static_cast<TPond>(state.range(1));
  const bool r12 = state.range(2) != 0;
  ImportFreshly(state, DrawingFile("lots" + std::to_string(lots) + PondKey(pond) + (r12 ? "r12" : ""),
                                   [lots, pond, r12] { return LotGrid(lots, pond, r12); }));
}

// streets: 0 none, else the width of the street between rows, in feet; roads: 1 paves them.
void BM_ImportFullFormGrid(benchmark::State& state) {
  const int lots = static_cast<int>(state.range(0));
  const auto pond = static_cast<TPond>(state.range(1));
  const auto street = static_cast<double>(state.range(2));
  const bool roads = state.range(3) != 0;
  ImportFreshly(state, DrawingFile("full" + std::to_string(lots) + PondKey(pond) + "street" + std::to_string(state.range(2)) +
                                       (roads ? "roads" : ""),
                                   [lots, pond, street, roads] { return LotGrid(lots, pond, false, true, street, roads); }));
}

// The same grid drawn in feet, millimetres or kilometres (unit: its $INSUNITS code): every
// tolerance of the import is a real length, so each takes the time of the one in feet.
void BM_ImportLotGridInUnits(benchmark::State& state) {
  const int lots = static_cast<int>(state.range(0));
  const auto pond = static_cast<TPond>(state.range(1));
  const int unit = static_cast<int>(state.range(2));
  ImportFreshly(state, DrawingFile("units" + std::to_string(lots) + PondKey(pond) + "unit" + std::to_string(unit),
                                   [lots, pond, unit] { return LotGrid(lots, pond, false, false, 0, false, unit); }));
}

// The step "Importing data" takes each subcatchment's sub-areas as the table's lines come: its
// time a roof (importing_data_s over the roofs) stays level from 5,000 roofs to 100,000. With
// every_cover 1, every cover of the shipped table is ticked beside the drawing's two: the covers
// whose layers hold nothing should cost next to nothing, and ask for no redraw.
void BM_ImportRoofs(benchmark::State& state) {
  const int roofs = static_cast<int>(state.range(0));
  const bool every = state.range(1) != 0;
  if (every) setenv(EveryCoverVariable, "1", 1);
  ImportFreshly(state, DrawingFile("roofs" + std::to_string(roofs), [roofs] { return RoofSite(roofs); }));
  unsetenv(EveryCoverVariable);
  state.counters["importing_data_us/roof"] = state.counters["importing_data_s"] * 1e6 / roofs;
}

// The lawn as one hatch with every roof an island against the lawn hatched lot by lot (lot_by_lot:
// 1): the same ground, and each should cost about the lots.
void BM_ImportIslands(benchmark::State& state) {
  const int islands = static_cast<int>(state.range(0));
  const bool lotByLot = state.range(1) != 0;
  ImportFreshly(state, DrawingFile("islands" + std::to_string(islands) + (lotByLot ? "lots" : ""),
                                   [islands, lotByLot] { return IslandSite(islands, !lotByLot); }));
}

void BM_ImportLongBoundary(benchmark::State& state) {
  const int vertices = static_cast<int>(state.range(0));
  ImportFreshly(state, DrawingFile("vertices" + std::to_string(vertices),
                                   [vertices] { return LongBoundary(vertices); }));
}

// One fresh process a case: a case with ponds runs for minutes. ponds: 0 none, 1 square, 2 round.
BENCHMARK(BM_ImportLotGrid)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ArgNames({"lots", "ponds", "r12"})
    ->Args({1000, 0, 0})
    ->Args({10000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({10000, 1, 0})
    ->Args({10000, 2, 0})
    ->Args({1000, 0, 1});

BENCHMARK(BM_ImportFullFormGrid)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ArgNames({"lots", "ponds", "streets", "roads"})
    ->Args({1000, 0, 0, 0})
    ->Args({10000, 0, 0, 0})
    ->Args({10000, 1, 0, 0})
    ->Args({10000, 2, 0, 0})
    ->Args({10000, 1, 20, 0})
    ->Args({10000, 2, 20, 0})
    ->Args({40000, 1, 20, 0})
    ->Args({40000, 2, 20, 0})
    // Streets with roads: the grass is a strip a row, each under a row of lots.
    ->Args({2000, 0, 20, 1})
    ->Args({2000, 2, 20, 1})
    ->Args({5000, 2, 20, 1})
    ->Args({10000, 2, 20, 1})
    ->Args({12100, 2, 20, 1})
    ->Args({20000, 2, 20, 1})
    ->Args({40000, 2, 20, 1})
    ->Args({10000, 1, 20, 1});

// unit: 2 feet, 4 millimetres, 7 kilometres.
BENCHMARK(BM_ImportLotGridInUnits)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ArgNames({"lots", "ponds", "unit"})
    ->Args({10000, 2, 2})
    ->Args({10000, 2, 4})
    ->Args({10000, 2, 7})
    ->Args({10000, 1, 2})
    ->Args({10000, 1, 4})
    ->Args({10000, 1, 7});

BENCHMARK(BM_ImportRoofs)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ArgNames({"roofs", "every_cover"})
    ->ArgsProduct({{5000, 20000, 100000}, {0, 1}});

BENCHMARK(BM_ImportIslands)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ArgNames({"islands", "lot_by_lot"})
    ->ArgsProduct({{400, 1600, 2500, 10000}, {0, 1}});

BENCHMARK(BM_ImportLongBoundary)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->ArgName("vertices")
    ->Arg(100000);

}  // namespace

// Started as the measured child, the program runs that alone; otherwise it is the benchmark.
int main(int argc, char** argv) {
  if (const char* file = std::getenv(DrawingVariable)) RunChild(file);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
