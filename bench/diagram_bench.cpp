// Speed of the routing diagram on large networks: drawing every node with its arrows, the
// closest pair behind the suggested symbol size, merging another version of the project, and
// pasting a copy of every node onto itself (each pasted node moved clear of the others). Each
// should grow about linearly (n log n at most) with the node count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "platform/Canvas.h"
#include "platform/MessageDialog.h"
#include "project/DiagDisp.h"
#include "project/Futils.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/Settings.h"

namespace {

// A canvas that only counts what it is asked to draw.
class TCountingCanvas : public TCanvas {
public:
  void Polyline(const std::vector<TPoint>&) override { ++Calls; }
  void Polygon(const std::vector<TPoint>&) override { ++Calls; }
  void Rectangle(const TRect&) override { ++Calls; }
  void FillRect(const TRect&) override { ++Calls; }
  void FrameRect(const TRect&) override { ++Calls; }
  void Ellipse(const TRect&) override { ++Calls; }
  void Arc(const TRect&, TPoint, TPoint) override { ++Calls; }
  void Chord(const TRect&, TPoint, TPoint) override { ++Calls; }
  void TextOut(int, int, const std::string&) override { ++Calls; }
  void TextRect(const TRect&, int, int, const std::string&) override { ++Calls; }
  TPoint TextExtent(const std::string& text) override {
    return {int(text.size()) * 7, 12};
  }
  void StretchDraw(const TRect&, const TImage&, TCopyMode) override { ++Calls; }
  TRect DeviceRect() const override { return {0, 0, 4000, 4000}; }
  int PixelsPerInch() const override { return 96; }
  long Calls = 0;

protected:
  void DrawLine(TPoint, TPoint) override { ++Calls; }
  void ClipChanged() override {}
};

// n subcatchments and reaches on a square grid 10 apart, each draining to the next.
void BuildNetwork(TProject& project, int n) {
  int columns = 1;
  while (columns * columns < n) ++columns;
  for (int i = 0; i < n; ++i) {
    TNode* node = project.CreateNode(i % 2 == 0 ? ntSubcat : ntReach, std::to_string(i + 1) +
                                                                          (i % 2 == 0 ? "S" : "R"));
    node->SetName("Node number " + std::to_string(i + 1));
    node->SetPosition(10.0 * (i % columns), 10.0 * (i / columns));
  }
  for (int i = 0; i + 1 < n; ++i) project.Nodes[i]->SetOutflow(1, project.Nodes[i + 1]->Number);
}

// Times the action on a fresh named project of the benchmark's node count each iteration.
template <class TAction>
void TimeOnNamedNetwork(benchmark::State& state, TAction action) {
  for (auto _ : state) {
    state.PauseTiming();
    TProject project;
    project.Name = "Bench";
    BuildNetwork(project, int(state.range(0)));
    state.ResumeTiming();
    action(project);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DrawDiagram(benchmark::State& state) {
  TProject project;
  BuildNetwork(project, int(state.range(0)));
  TCountingCanvas canvas;
  TDiagDisp display(&canvas);
  display.Visible = project.GetExtents(true);
  display.Scale = 4000 / (display.Visible.X2 - display.Visible.X1);
  for (auto _ : state) project.DrawDiagram(&display, true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ClosestNodeDistance(benchmark::State& state) {
  TProject project;
  BuildNetwork(project, int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(project.ClosestNodeDistance(1e9));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MergeProject(benchmark::State& state) {
  TNonInteractiveMessageDialog quiet;
  TMessageDialogHookScope hook(quiet);
  Settings().MergeItems = 0xFFFF;
  const std::string file = IncludeTrailingSlash(GetTempFolder()) + "pluvexis_diagram_bench.pxp";
  {
    TProject other;
    BuildNetwork(other, int(state.range(0)));
    for (TNode* node : other.Nodes) node->SetName(node->Name + " (new)");
    SaveProjectToFile(other, file);
  }
  TimeOnNamedNetwork(state, [&](TProject& project) { project.MergeProject(file, true); });
  std::remove(file.c_str());
}

void BM_PasteOntoItself(benchmark::State& state) {
  TProject source;
  BuildNetwork(source, int(state.range(0)));
  source.SelectAll(true);
  TStringList clipboard;
  SaveProjectToStrings(source, clipboard, false);
  TimeOnNamedNetwork(state, [&](TProject& project) {
    LoadProjectFromStrings(project, clipboard, lmRenumberDuplicates, 0);
  });
}

}  // namespace

BENCHMARK(BM_PasteOntoItself)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawDiagram)->Arg(1000)->Arg(4000);
BENCHMARK(BM_ClosestNodeDistance)->Arg(1000)->Arg(4000);
BENCHMARK(BM_MergeProject)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
