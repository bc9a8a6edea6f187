// Speed of conduit sections at many depths, as stage tables ask for them: a pipe arch with its
// construction cached against one rebuilt for every depth, and a round pipe for scale.
#include <benchmark/benchmark.h>

#include "routing/PipeUtils.h"

namespace {

TPipeShape PipeArch() {
  TPipeShape shape;
  shape.Width = 5;
  shape.Height = 3.6;
  shape.Rtop = 2.6;
  shape.Rbot = 7;
  shape.Shape = TPipeShapeType::PipeArch;
  shape.Rcor = SolveCornerRadius(shape);
  return shape;
}

void SweepDepths(benchmark::State& state, const TPipeShape& shape, bool keepCache) {
  TShapeCache cache;
  const int steps = 100;
  for (auto _ : state) {
    for (int i = 0; i <= steps; ++i) {
      if (!keepCache) cache.Reset();
      benchmark::DoNotOptimize(ShapeSectionProps(shape, cache, PipeRise(shape) * i / steps));
    }
  }
  state.SetItemsProcessed(state.iterations() * (steps + 1));
}

void BM_PipeArchCached(benchmark::State& state) { SweepDepths(state, PipeArch(), true); }
void BM_PipeArchRebuilt(benchmark::State& state) { SweepDepths(state, PipeArch(), false); }
void BM_Round(benchmark::State& state) {
  TPipeShape round;
  round.Diam = 2;
  round.Shape = TPipeShapeType::Round;
  SweepDepths(state, round, true);
}
void BM_SolveCornerRadius(benchmark::State& state) {
  const TPipeShape shape = PipeArch();
  for (auto _ : state) benchmark::DoNotOptimize(SolveCornerRadius(shape));
}

}  // namespace

BENCHMARK(BM_PipeArchCached);
BENCHMARK(BM_PipeArchRebuilt);
BENCHMARK(BM_Round);
BENCHMARK(BM_SolveCornerRadius);
