// Cost of the per-frame track evaluation: one call per frame over the whole show at 60 frames
// per second, from row 0 to row 1008; items are calls.
#include <benchmark/benchmark.h>

#include <array>

#include "common/show_constants.h"
#include "tracks/eval_tracks.h"

namespace {

constexpr double kRowsPerSecond = show::kSampleRate / double(show::kFramesPerRow);
constexpr int kShowFrames = int(show::kRows / kRowsPerSecond * 60.0) + 1;

void BM_EvalTracksWholeShow(benchmark::State& state) {
  std::array<float, tracks::kTrackSlots> block{};
  for (auto _ : state) {
    tracks::track_cursor cursor;
    for (int f = 0; f < kShowFrames; ++f) {
      tracks::eval_tracks_at(cursor, float(f * kRowsPerSecond / 60.0), block);
      benchmark::DoNotOptimize(block);
    }
  }
  state.SetItemsProcessed(state.iterations() * kShowFrames);
}
BENCHMARK(BM_EvalTracksWholeShow);

}  // namespace

BENCHMARK_MAIN();
